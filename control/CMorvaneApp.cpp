#include "control/CMorvaneApp.h"

CMorvaneApp::CMorvaneApp() = default;

CMorvaneApp::~CMorvaneApp() = default;
