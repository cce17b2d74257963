#pragma once
// The language of the viewer's own texts, chosen once at start-up from "Language.lang": 1 French (the
// default), 2 English, 3 Spanish. Dialogs and widgets read it when they set their texts.
using UiLanguage = int;

extern UiLanguage gUiLanguage;

// The one of the three (a text, a string id, a caption table) for the current language: French for any
// value other than 2 and 3.
template <typename T>
T ByUiLanguage(T french, T english, T spanish) {
    return gUiLanguage == 2 ? english : gUiLanguage == 3 ? spanish : french;
}
