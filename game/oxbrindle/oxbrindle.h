#pragma once
#include "kernel/game.h"

// The empty game: the scheduler runs with an empty scene.
class cOxbrindle : public cGame {
public:
    void print() override {}
    void init(const char*, cPerspective*, IView*) override {}
    void shutdown() override {}
    ICamera* getCamera() override { return nullptr; }
};
