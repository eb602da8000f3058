#pragma once

// Where the off-screen indicator of a dangerous object goes.
struct tTarmol2Indicator {
    float x, y;     // on the edge of the visible rectangle, lifted a little
    float angle;    // about z: the arrow points towards the object
    bool offScreen; // the indicator shows only while the object is out of sight
};

// The visible rectangle of an orthographic camera: its centre from the
// camera's placement, its half size from the projection; false when the
// matrices give none.
bool tarmol2VisibleRectangle(const float* view, const float* projection, float centre[2], float half[2]);

// The indicator of an object at (x, y) for the visible rectangle.
tTarmol2Indicator tarmol2PlaceIndicator(const float centre[2], const float half[2], float objectX, float objectY);
