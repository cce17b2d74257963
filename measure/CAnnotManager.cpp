#include "measure/CAnnotManager.h"

CAnnotManager::CAnnotManager() = default;

CAnnotManager::~CAnnotManager() = default;
