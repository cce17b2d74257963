#pragma once
// The overlay texts of one dataset, formatted once per load from its elements (BuildAnnotationTexts)
// and copied by every view's CTextManager. Fixed fields of Windows-1252 bytes: each value is cut to its
// capacity and always terminated. The orientation letters live beside it in DcmData (m_labelLeft...).
#include <cstddef>

struct AnnotationTextBlock {
    char m_productLine[21 + 1];
    char m_manufacturer[25 + 1];
    char m_model[25 + 1];
    char m_imageLine[64 + 1];
    char m_frameLine[24 + 1]; // written by the display control
    char m_examLine[24 + 1];
    char m_acquisitionLine2[64 + 1]; // CT kernel, MR repetition time, XA angles
    char m_sliceThicknessLine[64 + 1];
    char m_acquisitionLine1[24 + 1]; // CT kV, MR echo time, XA private value
    char m_studyDescription[25 + 1];
    char m_slicePositionLine[16 + 1];
    char m_institution[64 + 1];
    char m_patientName[25 + 1];
    char m_sexAndId[24 + 1];
    char m_date[14 + 1];
    char m_time[14 + 1];
    char m_windowWidthLine[9 + 1];
    char m_windowCentreLine[9 + 1];
    char m_shutterAlert[39 + 1];
    char m_magnificationAlert[64 + 1];
    char m_lossyAlert[64 + 1];
    char m_reducedFileAlert[64 + 1];
    char m_windowAlert[64 + 1]; // the file's window could not be used: the image's own is shown
};

// Copies text into a fixed field, cut to the field and terminated; a null text empties the field.
template <std::size_t N> void CopyAnnotationField(char (&field)[N], const char* text) {
    std::size_t n = 0;
    for (; text && n + 1 < N && text[n]; ++n)
        field[n] = text[n];
    field[n] = '\0';
}
