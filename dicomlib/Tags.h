/*
 * Gives names to group and element number pairs, so that code compares or passes one DicomTag
 * instead of two bare hexadecimal numbers. The constants carry no VR, length or value; whoever
 * reads an element must know how its value is laid out. They run by ascending group, but not
 * strictly by element within a group, so the list must not be searched as if it were sorted. Being
 * inline, each constant is a single object shared by the sources that include it.
 */
#pragma once
// The data elements the dataset library and the pixel pipeline read or write by name, one constant each.
// Item and delimiter tags are in dicomlib/ItemTags.h.
#include "platform/win32/wintypes.h"

// Group first, element second, as in the brace initialisers below. Equality compares both halves
// and also provides !=, but there is no ordering, so an ordered container needs its own
// comparator.
struct DicomTag {
    WORD group;
    WORD element;
    constexpr bool operator==(const DicomTag&) const = default;
};

namespace tags {

// Group 0002 is written in explicit VR little endian whatever syntax the dataset uses, so the
// reader switches syntax only after this group. This value counts the bytes that follow it up to
// the group's end.
inline constexpr DicomTag kFileMetaInformationGroupLength{0x0002, 0x0000};
inline constexpr DicomTag kFileMetaInformationVersion{0x0002, 0x0001};
// Decides how everything after group 0002 is parsed. XferSyntax::SetFromUID turns its text into
// byte order and VR mode, and takes an empty one as implicit VR little endian.
inline constexpr DicomTag kTransferSyntaxUID{0x0002, 0x0010};
// The directory offsets count bytes from the start of the file, and 0 means that no record
// follows. Changing the length of anything stored before a record therefore invalidates the
// offsets pointing to it.
inline constexpr DicomTag kOffsetOfTheFirstDirectoryRecordOfTheRootDirectoryEntity{0x0004, 0x1200};
inline constexpr DicomTag kDirectoryRecordSequence{0x0004, 0x1220};
inline constexpr DicomTag kOffsetOfTheNextDirectoryRecord{0x0004, 0x1400};
inline constexpr DicomTag kRecordInUseFlag{0x0004, 0x1410};
inline constexpr DicomTag kOffsetOfReferencedLowerLevelDirectoryEntity{0x0004, 0x1420};
inline constexpr DicomTag kDirectoryRecordType{0x0004, 0x1430};
// Holds the path as separate components divided by backslashes, relative to the folder of the
// directory file.
inline constexpr DicomTag kReferencedFileID{0x0004, 0x1500};
inline constexpr DicomTag kReferencedSOPClassUIDInFile{0x0004, 0x1510};
inline constexpr DicomTag kReferencedSOPInstanceUIDInFile{0x0004, 0x1511};
inline constexpr DicomTag kReferencedTransferSyntaxUIDInFile{0x0004, 0x1512};
// Governs how the text elements of the dataset, such as names and descriptions, are decoded, so it
// has to be known before they are shown.
inline constexpr DicomTag kSpecificCharacterSet{0x0008, 0x0005};
inline constexpr DicomTag kImageType{0x0008, 0x0008};
inline constexpr DicomTag kSOPClassUID{0x0008, 0x0016};
inline constexpr DicomTag kSOPInstanceUID{0x0008, 0x0018};
inline constexpr DicomTag kStudyDate{0x0008, 0x0020};
inline constexpr DicomTag kSeriesDate{0x0008, 0x0021};
inline constexpr DicomTag kAcquisitionDate{0x0008, 0x0022};
inline constexpr DicomTag kContentDate{0x0008, 0x0023};
inline constexpr DicomTag kStudyTime{0x0008, 0x0030};
inline constexpr DicomTag kSeriesTime{0x0008, 0x0031};
inline constexpr DicomTag kAcquisitionTime{0x0008, 0x0032};
inline constexpr DicomTag kContentTime{0x0008, 0x0033};
inline constexpr DicomTag kAccessionNumber{0x0008, 0x0050};
// The code elements stand ahead of kModality although 0x0100 is above 0x0060: this is where the
// list leaves numeric order.
inline constexpr DicomTag kCodeValue{0x0008, 0x0100};
inline constexpr DicomTag kCodingSchemeDesignator{0x0008, 0x0102};
inline constexpr DicomTag kCodingSchemeVersion{0x0008, 0x0103};
inline constexpr DicomTag kCodeMeaning{0x0008, 0x0104};
inline constexpr DicomTag kModality{0x0008, 0x0060};
inline constexpr DicomTag kManufacturer{0x0008, 0x0070};
inline constexpr DicomTag kInstitutionName{0x0008, 0x0080};
inline constexpr DicomTag kReferringPhysicianName{0x0008, 0x0090};
inline constexpr DicomTag kStudyDescription{0x0008, 0x1030};
inline constexpr DicomTag kSeriesDescription{0x0008, 0x103E};
inline constexpr DicomTag kPerformingPhysicianName{0x0008, 0x1050};
inline constexpr DicomTag kNameOfPhysiciansReadingStudy{0x0008, 0x1060};
inline constexpr DicomTag kOperatorsName{0x0008, 0x1070};
inline constexpr DicomTag kManufacturerModelName{0x0008, 0x1090};
inline constexpr DicomTag kDerivationDescription{0x0008, 0x2111};
// Frames per second, whereas kFrameTime is milliseconds per frame: a rate of 25 matches a frame
// time of 40.
inline constexpr DicomTag kRecommendedDisplayFrameRate{0x0008, 0x2144};
inline constexpr DicomTag kPatientName{0x0010, 0x0010};
inline constexpr DicomTag kPatientID{0x0010, 0x0020};
inline constexpr DicomTag kPatientBirthDate{0x0010, 0x0030};
inline constexpr DicomTag kPatientSex{0x0010, 0x0040};
inline constexpr DicomTag kContrastBolusAgent{0x0018, 0x0010};
inline constexpr DicomTag kBodyPartExamined{0x0018, 0x0015};
inline constexpr DicomTag kSliceThickness{0x0018, 0x0050};
inline constexpr DicomTag kKVP{0x0018, 0x0060};
inline constexpr DicomTag kRepetitionTime{0x0018, 0x0080};
inline constexpr DicomTag kEchoTime{0x0018, 0x0081};
inline constexpr DicomTag kProtocolName{0x0018, 0x1030};
inline constexpr DicomTag kFrameTime{0x0018, 0x1063};
inline constexpr DicomTag kConvolutionKernel{0x0018, 0x1210};
inline constexpr DicomTag kPositionerPrimaryAngle{0x0018, 0x1510};
inline constexpr DicomTag kPositionerSecondaryAngle{0x0018, 0x1511};
// May name several shapes at once, separated by backslashes, while a ShutterKind holds one.
inline constexpr DicomTag kShutterShape{0x0018, 0x1600};
inline constexpr DicomTag kShutterLeftVerticalEdge{0x0018, 0x1602};
inline constexpr DicomTag kShutterRightVerticalEdge{0x0018, 0x1604};
inline constexpr DicomTag kShutterUpperHorizontalEdge{0x0018, 0x1606};
inline constexpr DicomTag kShutterLowerHorizontalEdge{0x0018, 0x1608};
// The value is row first, then column. ShutterVertex has x (column) first, so the pair must be
// swapped when it is stored as x and y.
inline constexpr DicomTag kCenterOfCircularShutter{0x0018, 0x1610};
inline constexpr DicomTag kRadiusOfCircularShutter{0x0018, 0x1612};
// Row and column pairs in sequence, again row first: "10\20\10\80" gives the vertices x=20, y=10
// and x=80, y=10.
inline constexpr DicomTag kVerticesOfThePolygonalShutter{0x0018, 0x1620};
inline constexpr DicomTag kPatientPosition{0x0018, 0x5100};
// An odd group is private, so the number has a meaning only under its creator. The high byte of
// 0x1001 is block 0x10, whose creator is named in (0019,0010).
inline constexpr DicomTag kPrivateXaAcquisitionL{0x0019, 0x1001}; // private: shown as "L" on XA images
inline constexpr DicomTag kStudyInstanceUID{0x0020, 0x000D};
inline constexpr DicomTag kSeriesInstanceUID{0x0020, 0x000E};
inline constexpr DicomTag kStudyID{0x0020, 0x0010};
inline constexpr DicomTag kSeriesNumber{0x0020, 0x0011};
inline constexpr DicomTag kInstanceNumber{0x0020, 0x0013};
// Millimetres in the patient's coordinate system, for the centre of the first stored pixel.
// kImageOrientationPatient gives the directions of the rows and columns from there.
inline constexpr DicomTag kImagePositionPatient{0x0020, 0x0032};
inline constexpr DicomTag kImageOrientationPatient{0x0020, 0x0037};
inline constexpr DicomTag kFrameOfReferenceUID{0x0020, 0x0052};
inline constexpr DicomTag kSliceLocation{0x0020, 0x1041};
inline constexpr DicomTag kSamplesPerPixel{0x0028, 0x0002};
inline constexpr DicomTag kPhotometricInterpretation{0x0028, 0x0004};
// Matters only when kSamplesPerPixel is above 1: 0 keeps the samples of a pixel together, 1 stores
// whole colour planes one after another.
inline constexpr DicomTag kPlanarConfiguration{0x0028, 0x0006};
inline constexpr DicomTag kNumberOfFrames{0x0028, 0x0008};
// The value is itself a tag, naming the element that tells the frames apart, such as kFrameTime.
inline constexpr DicomTag kFrameIncrementPointer{0x0028, 0x0009};
inline constexpr DicomTag kRows{0x0028, 0x0010};
inline constexpr DicomTag kColumns{0x0028, 0x0011};
// The distance between rows comes first, then the distance between columns, so the first number
// scales y and the second x.
inline constexpr DicomTag kPixelSpacing{0x0028, 0x0030};
// The three bit elements belong together: 16 allocated, 12 stored and high bit 11 put the sample
// in the low 12 bits of each 16-bit word.
inline constexpr DicomTag kBitsAllocated{0x0028, 0x0100};
inline constexpr DicomTag kBitsStored{0x0028, 0x0101};
inline constexpr DicomTag kHighBit{0x0028, 0x0102};
// 0 means unsigned samples, 1 two's complement. It also settles whether the elements of
// kPixelValueElements are read as US or SS, so it must be known before they are interpreted.
inline constexpr DicomTag kPixelRepresentation{0x0028, 0x0103};
inline constexpr DicomTag kSmallestImagePixelValue{0x0028, 0x0106};
inline constexpr DicomTag kLargestImagePixelValue{0x0028, 0x0107};
inline constexpr DicomTag kSmallestPixelValueInSeries{0x0028, 0x0108};
inline constexpr DicomTag kLargestPixelValueInSeries{0x0028, 0x0109};
inline constexpr DicomTag kSmallestPixelValueInPlane{0x0028, 0x0110};
inline constexpr DicomTag kLargestPixelValueInPlane{0x0028, 0x0111};
inline constexpr DicomTag kPixelPaddingValue{0x0028, 0x0120};
// Can hold several values, each paired with the kWindowWidth value at the same position.
inline constexpr DicomTag kWindowCenter{0x0028, 0x1050};
inline constexpr DicomTag kWindowWidth{0x0028, 0x1051};
// Added after the slope is applied: with slope 1 and intercept -1024, a stored 1024 becomes 0.
inline constexpr DicomTag kRescaleIntercept{0x0028, 0x1052};
inline constexpr DicomTag kRescaleSlope{0x0028, 0x1053};
inline constexpr DicomTag kRecommendedViewingMode{0x0028, 0x1090};
// Three numbers: entry count, first stored value mapped, and bits per entry. A count of 0 stands
// for 65536, which does not fit in 16 bits.
inline constexpr DicomTag kRedPaletteColorLUTDescriptor{0x0028, 0x1101};
inline constexpr DicomTag kGreenPaletteColorLUTDescriptor{0x0028, 0x1102};
inline constexpr DicomTag kBluePaletteColorLUTDescriptor{0x0028, 0x1103};
inline constexpr DicomTag kPaletteColorLUTUID{0x0028, 0x1199};
inline constexpr DicomTag kRedPaletteColorLUTData{0x0028, 0x1201};
inline constexpr DicomTag kGreenPaletteColorLUTData{0x0028, 0x1202};
inline constexpr DicomTag kBluePaletteColorLUTData{0x0028, 0x1203};
// Segmented tables are run descriptions that must be expanded before they can be indexed like the
// plain LUT data above.
inline constexpr DicomTag kSegmentedRedPaletteColorLUTData{0x0028, 0x1221};
inline constexpr DicomTag kSegmentedGreenPaletteColorLUTData{0x0028, 0x1222};
inline constexpr DicomTag kSegmentedBluePaletteColorLUTData{0x0028, 0x1223};
inline constexpr DicomTag kLossyImageCompression{0x0028, 0x2110};
inline constexpr DicomTag kLossyImageCompressionRatio{0x0028, 0x2112};
// A table taking the place of the rescale slope and intercept, not one applied on top of them.
inline constexpr DicomTag kModalityLUTSequence{0x0028, 0x3000};
inline constexpr DicomTag kLUTDescriptor{0x0028, 0x3002};
inline constexpr DicomTag kLUTData{0x0028, 0x3006};
inline constexpr DicomTag kMaskSubtractionSequence{0x0028, 0x6100};
inline constexpr DicomTag kPrivateMagnification{0x0033,
                                                0x8034}; // private: magnification factor, divides the spacing
inline constexpr DicomTag kAcquisitionContextSequence{0x0040, 0x0555};
inline constexpr DicomTag kTextValue{0x0040, 0xA160};
inline constexpr DicomTag kNumericValue{0x0040, 0xA30A};
inline constexpr DicomTag kImagePlanePixelSpacing{0x3002, 0x0011};
inline constexpr DicomTag kPixelDataGroupLength{0x7FE0, 0x0000};
// Whether the value is plain samples or fragments held in items follows from the transfer syntax,
// see XferSyntax::IsEncapsulated.
inline constexpr DicomTag kPixelData{0x7FE0, 0x0010};

// The pixel-value elements, whose VR follows Pixel Representation.
inline constexpr DicomTag kPixelValueElements[] = {kPixelPaddingValue,         kSmallestImagePixelValue,
                                                   kLargestImagePixelValue,    kSmallestPixelValueInSeries,
                                                   kLargestPixelValueInSeries, kSmallestPixelValueInPlane,
                                                   kLargestPixelValueInPlane};

} // namespace tags
