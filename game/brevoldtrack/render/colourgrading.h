#pragma once

class ITexture;

// True for a colour-correction volume whose texels (red first, x fastest)
// each hold their own position, red along x, green along y, blue along z:
// looking a colour up in it gives the colour back, so the colour display
// can go without the lookup. Loads the volume when it is not loaded yet.
bool mapsColoursOntoThemselves(ITexture* volume);
