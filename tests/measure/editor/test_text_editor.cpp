// The in-place text editor over a layer's window, driven by injected keys: typing, Enter, Escape, focus
// loss, a choice from its list, its width, and the removal of the object it edits.
#include <gtest/gtest.h>

#include <vector>

#include "measure/CDrawManager.h"
#include "measure/CKXEdit.h"
#include "platform/mfc/CDC.h"
#include "tests/support/ui_test_support.h"

namespace uitest {
namespace {

// Each test gets its own visible parent window and a layer over it. A test opens the editor with
// EditArrowText and reaches it through GetEditor(), which is null while no edit is open, so the
// pointer has to be fetched again after anything that may close it.
class TextEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is handed over by address and is static to CKXEdit, so TearDown must withdraw
        // it before m_texts is destroyed with the fixture.
        CKXEdit::SetPredefinedTexts(&m_texts);
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "image", WS_OVERLAPPED | WS_VISIBLE, 40, 40, 320, 200, nullptr,
                                      nullptr));
        m_layer = std::make_unique<CDrawManager>(&m_parent);
        CRect client;
        m_parent.GetClientRect(&client);
        // With no offset and a scale of 1, layer coordinates equal client pixels; the width test
        // relies on this when it places an arrow by client.right.
        m_layer->SetViewTransform(client, 0, 0, 1.0f);
    }
    void TearDown() override {
        // The layer was given the address of the window, so it goes first, while that window still
        // exists.
        m_layer.reset();
        m_parent.DestroyWindow();
        PumpPending();
        CKXEdit::SetPredefinedTexts(nullptr);
    }
    // An arrow whose text is typed; without a label the commit makes one.
    CDrawObj* Arrow(CPoint tail, bool withLabel) {
        if (withLabel)
            return m_layer->AddArrow(tail, CPoint(tail.x + 40, tail.y + 40), "", 16, TRUE);
        auto arrow = std::make_unique<CDrawObj>(tail.x, tail.y, tail.x + 40, tail.y + 40);
        arrow->m_nKind = KindArrow;
        // The raw pointer is taken before the move, which leaves the unique_ptr empty; from then
        // on the layer owns the arrow.
        CDrawObj* added = arrow.get();
        m_layer->AddObject(std::move(arrow), TRUE);
        return added;
    }
    void Type(const char* text) {
        // The key code of a letter is its capital, while the character goes as typed: 'i' is sent
        // as key 'I' with character 'i'. The cast is needed because toupper is undefined for
        // negative values.
        for (const char* c = text; *c; ++c)
            KeyClick(*m_layer->GetEditor(), std::toupper(static_cast<unsigned char>(*c)), *c);
        PumpPending();
    }

    std::vector<CString> m_texts{"Genou", "Hanche gauche"};
    CWnd m_parent;
    std::unique_ptr<CDrawManager> m_layer;
};

TEST_F(TextEditorTest, EnterCommitsTheTypedTextIntoTheLabel) {
    for (bool withLabel : {true, false}) {
        SCOPED_TRACE(withLabel ? "the arrow's label" : "a new label");
        CDrawObj* arrow = Arrow(CPoint(20, 20), withLabel);
        m_layer->EditArrowText(arrow);
        ASSERT_NE(m_layer->GetEditor(), nullptr);
        Type("Tibia");
        EXPECT_NE(m_layer->GetEditor(), nullptr) << "still typing";
        KeyClick(*m_layer->GetEditor(), VK_RETURN, '\r');
        PumpPending();
        EXPECT_EQ(m_layer->GetEditor(), nullptr);
        ASSERT_NE(arrow->m_pLabel, nullptr);
        EXPECT_EQ(arrow->m_pLabel->m_strText, CString("Tibia"));
        EXPECT_TRUE(arrow->m_pLabel->m_bTextVisible);
        EXPECT_EQ(arrow->m_pLabel->m_pOwner, arrow);
        m_layer->RemoveObject(arrow);
    }
}

// Neither Escape nor the loss of focus discards or commits the text; only EndTextEdit does,
// returning 1 when it closed an edit and 0 when none was open.
TEST_F(TextEditorTest, EscapeAndFocusLossLeaveTheEditOpenUntilTheLayerCommits) {
    CDrawObj* arrow = Arrow(CPoint(20, 20), false);
    m_layer->EditArrowText(arrow);
    Type("Ab");
    KeyClick(*m_layer->GetEditor(), VK_ESCAPE, 27);
    PumpPending();
    m_parent.SetFocus();
    PumpPending();
    ASSERT_NE(m_layer->GetEditor(), nullptr);
    EXPECT_EQ(m_layer->EndTextEdit(), 1);
    EXPECT_EQ(m_layer->EndTextEdit(), 0) << "nothing left to commit";
    ASSERT_NE(arrow->m_pLabel, nullptr);
    EXPECT_EQ(arrow->m_pLabel->m_strText, CString("Ab"));
}

TEST_F(TextEditorTest, AChoiceFromTheListKeepsItsLeadingBlank) {
    CDrawObj* arrow = Arrow(CPoint(20, 20), true);
    m_layer->EditArrowText(arrow);
    CKXEdit& editor = *m_layer->GetEditor();
    ASSERT_EQ(editor.GetCount(), 2);
    CString item;
    editor.GetLBText(1, item);
    EXPECT_EQ(item, CString(" Hanche gauche"));
    // Nothing is typed here, so the committed text can only come from the selected item, with the
    // blank that the list puts before "Genou".
    editor.SetCurSel(0);
    m_layer->EndTextEdit();
    EXPECT_EQ(arrow->m_pLabel->m_strText, CString(" Genou"));
}

TEST_F(TextEditorTest, AnEmptyTextLeavesTheArrowWithoutLabel) {
    CDrawObj* arrow = Arrow(CPoint(20, 20), false);
    m_layer->EditArrowText(arrow);
    // Enter comes with nothing typed, so the edit closes without making a label and the arrow
    // stays the layer's only object.
    KeyClick(*m_layer->GetEditor(), VK_RETURN, '\r');
    PumpPending();
    EXPECT_EQ(arrow->m_pLabel, nullptr);
    EXPECT_FALSE(arrow->m_bLabelsOn);
    EXPECT_EQ(m_layer->GetObjects().size(), 1u);
}

TEST_F(TextEditorTest, WidthFitsTheTextsWithinTheWindow) {
    CRect client;
    m_parent.GetClientRect(&client);
    struct Case {
        // A tail at 10 leaves room for the full width; one 30 pixels from the right edge does not,
        // so the editor must stop exactly at that edge.
        int tailX;
        bool clamped;
    } cases[] = {{10, false}, {client.right - 30, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tailX);
        CDrawObj* arrow = Arrow(CPoint(c.tailX, 20), true);
        m_layer->EditArrowText(arrow);
        CKXEdit& editor = *m_layer->GetEditor();
        CDC* dc = editor.GetDC();
        // The longer of the two predefined texts sets the width, plus "MMM  " as slack.
        const int widest = dc->GetTextExtent(CString("Hanche gauche")).cx + dc->GetTextExtent(CString("MMM  ")).cx;
        editor.ReleaseDC(dc);
        const RECT r = RectInParent(editor);
        if (c.clamped) {
            EXPECT_EQ(r.right, client.right);
        } else {
            EXPECT_GE(r.right - r.left, widest);
        }
        GrabToPng(m_parent, c.clamped ? "text_editor_clamped" : "text_editor");
        m_layer->EndTextEdit();
        m_layer->RemoveObject(arrow);
    }
}

// The arrow is removed while its text is typed: the editor goes with it and no label is left pointing at
// it (the sanitiser run checks the memory).
TEST_F(TextEditorTest, RemovingTheEditedArrowClosesTheEditor) {
    CDrawObj* arrow = Arrow(CPoint(20, 20), false);
    m_layer->EditArrowText(arrow);
    Type("Tib");
    EXPECT_EQ(m_layer->RemoveObject(arrow), 1);
    EXPECT_EQ(m_layer->GetEditor(), nullptr);
    EXPECT_TRUE(m_layer->GetObjects().empty());
    // Messages still queued for the closed editor are run here, after its arrow is gone, so a late
    // use of either would show.
    PumpPending();
}

} // namespace
} // namespace uitest
