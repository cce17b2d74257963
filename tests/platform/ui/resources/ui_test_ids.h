#pragma once
// Ids of the window tests' bar resources, and the handle they are loaded through.
#include "platform/ui/ui_types.h"

HINSTANCE UiBarResources();

#define IDR_UI_TOOLBAR 500
#define ID_UI_COPY 101
#define ID_UI_ZOOM 102
#define ID_UI_PLAY 103
#define ID_UI_PANE_MODE 201
#define ID_UI_PANE_ZOOM 202
