/*
 * Lets the user choose which annotation fields are shown and whether on all images or only the
 * first. The choice is kept in gAnnotLevel, one character per field, and the slot number ties
 * together a check box, its id in kAnnotLevelBoxIds and its character. OnInitDialog sets the boxes
 * from those characters, and the All and None buttons change the boxes only. OnConfirm writes the
 * characters back and passes them to the viewports.
 */
#include "CConfigannlevel.h"

#include <cstdio>

namespace {
// The literals are split after a hex escape because the escape takes in every hex digit that
// follows: in "\xFA" "cleo" the c would otherwise become part of the character code.
constexpr CSkinDialog::LanguageText kTexts[] = {
    {0, "Annotations setting", "Configuraci\xF3" "n de anotaciones"},
    {IDC_LEVEL_FIELDS, "Annotations to view", "Anotaciones para ver"},
    {1164, "Spacing", "Espaciamiento"},
    {1022, "Manufacturer", "Fabricante"},
    {1165, "Pattern", "Modelo"},
    {1028, "Exam ID", "ID Examen"},
    {1170, "Series Number", "N\xFA" "mero de Serie"},
    {1172, "Image number", "N\xFA" "mero de la imagen"},
    {1171, "STField", "STField"},
    {1173, "SPField", "SPField"},
    {1174, "KVP_8", "KVP_8"},
    {1175, "Convultion kernel", "Convulsi\xF3" "n del N\xFA" "cleo"},
    {1040, "Exam description", "Descripci\xF3" "n del examen"},
    {1177, "Institution", "Instituci\xF3" "n"},
    {1178, "Patient Name", "Nombre del Paciente"},
    {1043, "Sex", "Sexo"},
    {1045, "Image Date", "Fecha de la imagen"},
    {1046, "Image time ", "Tiempo de la imagen"},
    {1044, "Windows Center", "Ventana/centro"},
    {1051, "Windows Width", "Ventana/anchura"},
    {1053, "Zoom", "Zoom"},
    {1049, "Left_Pos", "Pos. Izquierda "},
    {1036, "Right_Pos", "Pos. Derecha"},
    {1054, "Bottom_Pos", "Pos. Abajo"},
    {1050, "Top_Pos", "Pos. Arriba"},
    {IDC_LEVEL_EVERY, "All", "Todo"},
    {IDC_LEVEL_NONE, "None", "Ninguno"},
    {IDC_LEVEL_SCOPE, "Choice of application", "Aplicar"},
    {IDC_LEVEL_ALL_IMAGES, "On all images", "En todas las im\xE1" "genes"},
    {IDC_LEVEL_FIRST_IMAGE, "Only the first image", "En s\xF3" "lo la primera imagen"},
    {IDC_LEVEL_OK, "Ok", "Aceptar"},
    {IDC_LEVEL_CANCEL, "Cancel", "Cancelar"},
};
// Only these slots are given a box. The other loops run to kAnnotLevelChars and depend on their
// null check to pass over a slot without one.
constexpr int kFilledSlots = 24;
} // namespace

BEGIN_MESSAGE_MAP(CConfigannlevel, CSkinDialog)
ON_BN_CLICKED(IDC_LEVEL_EVERY, OnEvery)
ON_BN_CLICKED(IDC_LEVEL_NONE, OnNone)
ON_BN_CLICKED(IDC_LEVEL_OK, OnConfirm)
ON_BN_CLICKED(IDC_LEVEL_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

CConfigannlevel::CConfigannlevel(CWnd* pParent) : CSkinDialog(IDD_CONFIG_ANNOT_LEVEL, pParent) {}

// The boxes are created with new in OnInitDialog and belong to this object; deleting an empty slot
// does nothing.
CConfigannlevel::~CConfigannlevel() {
    for (CButton*& box : m_pLevelBoxes) {
        delete box;
        box = nullptr;
    }
}

void CConfigannlevel::DoDataExchange(CDataExchange* pDX) {
    CSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LEVEL_EVERY, m_btnEvery);
    DDX_Control(pDX, IDC_LEVEL_NONE, m_btnNone);
    DDX_Control(pDX, IDC_LEVEL_OK, m_btnOk);
    DDX_Control(pDX, IDC_LEVEL_CANCEL, m_btnCancel);
}

BOOL CConfigannlevel::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    BuildBrush();
    SetLanguageTexts(kTexts);
    MakeColourButton(m_btnEvery, IDC_LEVEL_EVERY);
    MakeColourButton(m_btnNone, IDC_LEVEL_NONE);
    MakeColourButton(m_btnOk, IDC_LEVEL_OK);
    MakeColourButton(m_btnCancel, IDC_LEVEL_CANCEL);

    char product[64];
    std::snprintf(product, sizeof product, "%s %s", "Tarvino", "2009");
    SetDlgItemText(IDC_LEVEL_PRODUCT, product);

    for (int i = 0; i < kFilledSlots; ++i) {
        if (!m_pLevelBoxes[i]) {
            m_pLevelBoxes[i] = new CButton;
            // Fails when the dialog has no control with this id. The slot is set back to null so
            // that the later loops pass over it.
            if (!m_pLevelBoxes[i]->SubclassDlgItem(kAnnotLevelBoxIds[i], this)) {
                delete m_pLevelBoxes[i];
                m_pLevelBoxes[i] = nullptr;
                continue;
            }
        }
        // Only the character '1' ticks the box; any other value leaves it clear.
        m_pLevelBoxes[i]->SetCheck(gAnnotLevel[i] == '1' ? BST_CHECKED : BST_UNCHECKED);
    }
    // A stored choice of 1 means the first image only, and every other value selects all images.
    CheckRadioButton(IDC_LEVEL_FIRST_IMAGE, IDC_LEVEL_ALL_IMAGES,
                     gAnnotApplyChoice == 1 ? IDC_LEVEL_FIRST_IMAGE : IDC_LEVEL_ALL_IMAGES);
    return TRUE;
}

void CConfigannlevel::CheckFields(int check) {
    // The product box (slot 0) is never switched by these.
    for (int i = 1; i < kAnnotLevelChars; ++i)
        if (m_pLevelBoxes[i])
            m_pLevelBoxes[i]->SetCheck(check);
}

void CConfigannlevel::OnEvery() {
    CheckFields(BST_CHECKED);
}

void CConfigannlevel::OnNone() {
    CheckFields(BST_UNCHECKED);
}

void CConfigannlevel::OnConfirm() {
    // A ticked box stores '1' and any other state '0'. A slot without a box keeps the character it
    // had.
    for (int i = 0; i < kAnnotLevelChars; ++i)
        if (m_pLevelBoxes[i])
            gAnnotLevel[i] = static_cast<char>('0' + (m_pLevelBoxes[i]->GetCheck() == BST_CHECKED ? 1 : 0));
    const int checked = GetCheckedRadioButton(IDC_LEVEL_FIRST_IMAGE, IDC_LEVEL_ALL_IMAGES);
    // With neither scope button ticked the dialog stays open and the viewports are not called.
    if (checked == 0)
        return;
    gAnnotApplyChoice = checked == IDC_LEVEL_FIRST_IMAGE ? 1 : 0;
    // The call may be unset; the choice then stays in the globals and the dialog still closes.
    if (gViewportCalls.ApplyAnnotateLevel)
        gViewportCalls.ApplyAnnotateLevel(gAnnotLevel, gAnnotLevelOff, gAnnotApplyChoice);
    EndDialog(IDOK);
}

// Leaves gAnnotLevel and gAnnotApplyChoice alone, so boxes switched since opening have no effect.
void CConfigannlevel::OnCancelButton() {
    EndDialog(IDCANCEL);
}

// Answers the standard IDOK command, while the button with IDC_LEVEL_OK goes to OnConfirm. It
// closes the dialog without reading the boxes or the scope.
void CConfigannlevel::OnOK() {
    EndDialog(IDOK);
}
