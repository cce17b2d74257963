#pragma once
// The control module object. The module's start and registration come with the control; the object exists
// from load to unload so that they have it.
class CMorvaneApp {
public:
    CMorvaneApp();
    virtual ~CMorvaneApp();
    CMorvaneApp(const CMorvaneApp&) = delete;
    CMorvaneApp& operator=(const CMorvaneApp&) = delete;
};
