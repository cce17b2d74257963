#pragma once
// Ids of the window tests' resource module.
#define IDR_UI_TOOLBAR 500
#define ID_UI_COPY 101
#define ID_UI_ZOOM 102
#define ID_UI_PLAY 103
#define ID_UI_PANE_MODE 201
#define ID_UI_PANE_ZOOM 202
