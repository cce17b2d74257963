#pragma once
// The annotations stored on a disc ("Annot.ini") as layers of the measurement engine, ready for the first
// display control: one layer per section, keyed by the section's name.
#include <functional>
#include <memory>
#include <vector>

#include "measure/CDrawManager.h"
#include "viewer/shell/CIniFileReader.h"

// Each record becomes an object through CDrawManager::AddFromRecord, with the measures shown and no
// local-zoom factors; a record the engine cannot build is left out, its layer still made.
std::vector<std::unique_ptr<CDrawManager>>
MakeAnnotationLayers(const std::vector<StoredAnnotationLayer>& stored);

// The stored layers as the display control takes them: `hand` receives the address of an array of
// CDrawManager pointers and their count; the layers are freed once it returns. Nothing when none is stored.
void HandAnnotationLayers(const std::vector<StoredAnnotationLayer>& stored,
                          const std::function<void(LONGLONG layers, LONG count)>& hand);
