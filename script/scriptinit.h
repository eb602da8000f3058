#pragma once

void initScript();
void shutdownScript();
