// The lists' sort order between two cell texts: numbers of any length by value, dd/mm/yyyy dates and
// hh:mm:ss times by their fields, everything else byte by byte; and the date rewrite used with the tree.
#include <gtest/gtest.h>

#include <cstring>

#include "viewer/browser/CListEditView.h"
#include "viewer/browser/CListTree.h"

namespace {

struct Case {
    const char* a;
    const char* b;
    int expected; // sign of the comparison in ascending order
};

class ListCompare : public ::testing::TestWithParam<Case> {};

TEST_P(ListCompare, OrdersTwoTexts) {
    const Case& c = GetParam();
    const int r = CListEditView::CompareTexts(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
    const int back = CListEditView::CompareTexts(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.expected) << "swapped";
}

INSTANTIATE_TEST_SUITE_P(
    Cells, ListCompare,
    ::testing::Values(Case{"9", "10", -1}, Case{"0010", "9", 1}, Case{"", "0", 0}, Case{"", "5", -1},
                      // Digit strings beyond any integer still compare by value.
                      Case{"99999999999999999999", "100000000000000000000", -1},
                      Case{"12345678901234567890123", "12345678901234567890124", -1},
                      Case{"01/02/2010", "15/01/2011", -1}, Case{"31/12/2010", "01/01/2011", -1},
                      Case{"15/03/2011", "14/04/2011", -1}, Case{"02/05/2011", "02/05/2011", 0},
                      Case{"09:05:00", "10:00:00", -1}, Case{"10:00:59", "10:01:00", -1},
                      // An empty cell is no date: byte order puts it first.
                      Case{"", "01/02/2010", -1}, Case{"15/01/2011", "", 1}, Case{"A", "b", -1},
                      Case{"a", "B", 1}, Case{"M\xDCLLER ANNA", "MULLER", 1},
                      Case{"20240115", "20240116", -1}));

struct DateCase {
    const char* in;
    const char* out;
};

// DICOM dates become the lists' date form, which sorts as a date; what is not a DICOM date stays as it
// stands.
TEST(FormatDicomDate, RewritesDicomDatesOnly) {
    const DateCase cases[] = {{"20240115", "15/01/2024"},
                              {"2024-01-15", "15/01/2024"},
                              {"20240115 ", "15/01/2024"},
                              {"15/01/2024", "15/01/2024"},
                              {"2024.01.15", "2024.01.15"},
                              {"15.01.2024", "15.01.2024"},
                              {"20241315", "20241315"},
                              {"2024011", "2024011"},
                              {"2024011A", "2024011A"},
                              {"202401151", "202401151"},
                              {"2024", "2024"},
                              {"", ""}};
    for (const DateCase& c : cases) {
        char text[16] = {};
        std::strncpy(text, c.in, sizeof text - 1);
        FormatDicomDate(text);
        EXPECT_STREQ(text, c.out) << c.in;
    }
}

} // namespace
