/*
 * Defines the language value, which is French (1) until set otherwise.
 */
#include "UiLanguage.h"

UiLanguage gUiLanguage = 1;
