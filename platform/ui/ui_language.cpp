/*
 * Holds the current interface language behind a lock and derives two things from it: the captions
 * of message box buttons and the translator for Qt's own texts. SetUiLanguage only records the
 * choice; captions follow at the next request, but Qt's texts change only when ApplyQtTranslation
 * next runs.
 */
#include "platform/ui/ui_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <mutex>

#include "platform/ui/detail/ui_language_qt.h"
#include "platform/win32/msgbox.h"

namespace {

// The values index ButtonCaption::text, so both must keep the same order.
enum Language { kEnglish, kFrench, kSpanish };

std::mutex s_languageLock;
Language s_language = kEnglish;

Language Current() {
    std::lock_guard<std::mutex> guard(s_languageLock);
    return s_language;
}

struct ButtonCaption {
    int id;
    const char* text[3]; // English, French, Spanish (UTF-8)
};

// The literal split after \xA9 ends the hex escape there; otherwise the "e" that follows would be
// read as one more hex digit.
constexpr ButtonCaption kButtonCaptions[] = {
    {IDOK, {"OK", "OK", "Aceptar"}},
    {IDCANCEL, {"Cancel", "Annuler", "Cancelar"}},
    {IDABORT, {"&Abort", "&Abandonner", "&Anular"}},
    {IDRETRY, {"&Retry", "&Recommencer", "&Reintentar"}},
    {IDIGNORE, {"&Ignore", "&Ignorer", "&Omitir"}},
    {IDYES, {"&Yes", "&Oui", "&S\xC3\xAD"}},
    {IDNO, {"&No", "&Non", "&No"}},
    {IDTRYAGAIN,
     {"&Try Again",
      "&R\xC3\xA9"
      "essayer",
      "&Volver a intentarlo"}},
    {IDCONTINUE, {"&Continue", "&Continuer", "&Continuar"}},
};

} // namespace

namespace platform {

void SetUiLanguage(const std::string& language) {
    std::lock_guard<std::mutex> guard(s_languageLock);
    s_language = language == "fr" ? kFrench : language == "es" ? kSpanish : kEnglish;
}

std::string GetUiLanguage() {
    switch (Current()) {
    case kFrench:
        return "fr";
    case kSpanish:
        return "es";
    default:
        return "en";
    }
}

std::vector<std::string> MessageBoxButtonCaptions(UINT type) {
    const Language language = Current();
    std::vector<std::string> captions;
    // The ids set the order of the captions: MB_YESNO in French gives "&Oui", "&Non". An id
    // without a row in the table would add nothing and shift later captions against their ids.
    for (int id : winui::MessageBoxButtonIds(type))
        for (const ButtonCaption& b : kButtonCaptions)
            if (b.id == id)
                captions.push_back(b.text[language]);
    return captions;
}

} // namespace platform

namespace winui {

std::vector<int> MessageBoxButtonIds(UINT type) {
    // The mask drops icon and default-button flags, so MB_YESNO | MB_ICONQUESTION still selects
    // MB_YESNO.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE:
        return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default:
        return {IDOK};
    }
}

void ApplyQtTranslation() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // One translator at a time, replaced when the language changed; never destroyed while installed.
    static std::unique_ptr<QTranslator> installed;
    static Language installedLanguage = kEnglish;
    const Language language = Current();
    // After a failed load, installed is empty, so French or Spanish is tried again on the next
    // call. English needs no translator.
    if (language == installedLanguage && (installed || language == kEnglish))
        return;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    installedLanguage = language;
    if (language == kEnglish)
        return;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // If loading or installing fails, the local pointer destroys the translator and Qt's texts
    // stay untranslated.
    if (translator->load(QStringLiteral("qtbase_") + (language == kFrench ? "fr" : "es"), folder) &&
        QCoreApplication::installTranslator(translator.get()))
        installed = std::move(translator);
}

} // namespace winui
