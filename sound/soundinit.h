#pragma once

void initSound();
void shutdownSound();
