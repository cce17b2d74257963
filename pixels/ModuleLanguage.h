#pragma once
// The user-interface language code of the module (1 French, 2 English, 3 Spanish; any other value reads as
// French), which picks the letters of the patient's sex in the overlay texts. The module start sets it once
// from "Language.lang"; French until then.
#include <atomic>

extern std::atomic<int> gModuleLanguage;
