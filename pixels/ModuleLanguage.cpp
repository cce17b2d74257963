/*
 * Defines the module's one shared language code, starting at 1.
 */
#include "pixels/ModuleLanguage.h"

std::atomic<int> gModuleLanguage{1};
