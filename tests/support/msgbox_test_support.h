#pragma once
// Test support for message boxes: for the life of a MessageBoxAnswers, every box the program shows is a real
// Qt dialog (the presenter of a person's display, also off-screen), and a person answers it by a click on a
// button: the boxes in order get the buttons listed. What the program asked for and what the person saw is
// kept, box by box.
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/msgbox.h"
#include "tests/support/ui_test_support.h"

namespace uitest {

struct MessageBoxSeen {
    HWND owner = nullptr; // as MessageBox got them
    UINT type = 0;
    std::string caption; // as the dialog showed them (UTF-8)
    std::string text;
    std::vector<std::string> buttons; // the buttons' captions, "&Yes"
    bool answered = false;            // the listed button was there and clicked
};

class MessageBoxAnswers {
public:
    // buttons: the caption of the button clicked on each box in turn. A box beyond the list is kept too
    // (Seen() then has more entries than the list) and closed by its last button (No, Cancel or OK).
    explicit MessageBoxAnswers(std::vector<std::string> buttons);
    ~MessageBoxAnswers();
    MessageBoxAnswers(const MessageBoxAnswers&) = delete;
    MessageBoxAnswers& operator=(const MessageBoxAnswers&) = delete;

    const std::vector<MessageBoxSeen>& Seen() const;
    // Each box shown from now on is also kept as "<name>_<n>.png" (n from 1) in the artifact folder, as the
    // person saw it before the click.
    void KeepPictures(const std::string& name);

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace uitest
