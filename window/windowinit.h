#pragma once

void initWindow();
void shutdownWindow();
