#pragma once

// Registers the object, resource and configuration classes.
void initBase();
void shutdownBase();
