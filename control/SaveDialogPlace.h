#pragma once
// Where the control's save dialogs ("Exporter JPG", "Créer la vidéo") open and how the names they propose
// are cleaned.
#include <string>
#include <string_view>

// The user's own folder (Windows form), where the viewer's JPEG export chooser opens too: the disc's
// program folder, the current folder, is read-only on a real disc. A drive root when the environment names
// no such folder.
std::string SaveDialogFolder();

// Whether a file name can hold the character.
bool FileNameCanHold(char c);

// A patient's name as a file name: the name separator '^' as a blank, characters no file name can hold as
// '_', trailing blanks dropped, and a name of dots alone as as many '_'.
std::string CleanFileName(std::string_view name);
