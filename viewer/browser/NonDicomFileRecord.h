#pragma once
// One file found beside a study's images that is not a DICOM image (a scanned document, a picture), in
// the flat form the merge into the directory tree takes.
#include <cstdint>
#include <string>

struct NonDicomFileRecord {
    std::string fullPath;
    std::string referencedSopClassInFile, referencedFileId, referencedSopInstanceInFile, sopClassUid,
        sopInstanceUid, referencedTransferSyntaxInFile;
    std::string patientName, birthDate, sex, patientId;
    std::string studyDate, studyTime, studyId, studyInstanceUid, studyDescription, referringPhysician,
        readingPhysician;
    std::string modality, seriesInstanceUid, seriesNumber, seriesDate, seriesTime, performingPhysician,
        protocolName, seriesDescription, operatorsName, bodyPart, patientPosition;
    std::string imageType, instanceNumber;
    uint16_t rows = 0;
    uint16_t columns = 0;
};
