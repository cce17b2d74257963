// Entry points of the measurement texts and label sizes that the editing geometry calls. The texts
// themselves are laid out with the drawing of the objects; until a dataset and a drawing exist there is
// nothing to recompute.
#include "measure/CDrawObj.h"

void CDrawObj::UpdateMeasure() {}

void CDrawObj::ResizeText(int /*direction*/, int /*step*/, CDC* /*dc*/, CDrawManager* /*layer*/) {}
