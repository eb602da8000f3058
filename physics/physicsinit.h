#pragma once

void initPhysics();
void shutdownPhysics();
