#pragma once
// The root of the dataset class: it carries no data and no behaviour of its own.
class CWBoucles {
public:
    CWBoucles() = default;
    virtual ~CWBoucles() = default;
};
