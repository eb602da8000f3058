#pragma once

void initNetwork();
void shutdownNetwork();
