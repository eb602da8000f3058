#pragma once

void initRender();
void shutdownRender();
