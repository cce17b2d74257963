#pragma once
// An "Annot.ini" section as a damaged disc may carry it, for the INI reader's mutation test and fuzz seeds:
// a name longer than any log line once cut, an '@' in a text, numbers that are not, a record refused before
// those that follow, a value of '@' only.
#include <string>

namespace hostileannot {

using namespace std::string_literals;

inline const std::string kSection =
    "\r\n[DOE^JOHN|1.2.826.0.1.3680043.8.498.77777777777777777777777777777777777777771|"
    "1.2.826.0.1.3680043.8.498.77777777777777777777777777777777777777772|"
    "1.2.826.0.1.3680043.8.498.77777777777777777777777777777777777777773]\0"
    "\r\n0=4@5|5|@mail@host.org @ 5 mm@14@65280@1@2$\0\r\n1=few@fields$\0"
    "\r\n2=0@1|2|3|4@@12@red@1@abc$\0\r\n3=1@1|2|30|40@@x@255@1e9@1$\0\r\n4=5@1|2|30|40@@@@@@@@@@$\0"s;

} // namespace hostileannot
