#pragma once
// Which tool row commands the display control can carry out. A command whose control member still answers
// E_NOTIMPL would do nothing when clicked, so its button is greyed instead. The answer comes from the
// control's own table of built members: a command comes alive by itself when the member it calls is built.
#include "control/MorvaneTables.h"
#include "viewer/frame/MainFrameIds.h"

namespace frame_commands {

#define FRAME_BUILT_MEMBER(id, ...) id,
inline constexpr DISPID kBuiltMembers[] = {MORVANE_DISPATCH_BUILT(FRAME_BUILT_MEMBER)};
#undef FRAME_BUILT_MEMBER

constexpr bool IsMemberBuilt(DISPID member) {
    for (DISPID built : kBuiltMembers)
        if (built == member)
            return true;
    return false;
}

// The control members each command calls through the viewport grid (0: none).
struct CommandMembers {
    UINT command;
    DISPID members[2];
};

// Every member's dispid by its name in the table (member::ZoomIn ...).
namespace member {
#define FRAME_MEMBER_ID(id, kind, name, ...) inline constexpr DISPID name = id;
MORVANE_DISPATCH(FRAME_MEMBER_ID)
#undef FRAME_MEMBER_ID
} // namespace member

inline constexpr CommandMembers kCommandMembers[] = {
    {frame_ids::kZoomIn, {member::ZoomIn, 0}},
    {frame_ids::kZoomOut, {member::ZoomOut, 0}},
    {frame_ids::kUndoZoom, {member::UndoZoomAndDeplacement, 0}},
    {frame_ids::kFlipVertical, {member::ApplyOrientation, 0}},
    {frame_ids::kFlipHorizontal, {member::ApplyOrientation, 0}},
    {frame_ids::kRotateRight, {member::ApplyOrientation, 0}},
    {frame_ids::kRotateLeft, {member::ApplyOrientation, 0}},
    {frame_ids::kInvert, {member::InverserImage, 0}},
    {frame_ids::kLoupe, {member::ShowGlass, member::CloseLope}},
    {frame_ids::kRulers, {member::SetAffichReglette, 0}},
    {frame_ids::kUndoAll, {member::UndoAllTransformations, 0}},
    {frame_ids::kTextOverlay, {member::HideShowText, 0}},
    {frame_ids::kCmdToolDistance, {member::AnnotType, 0}},
    {frame_ids::kCmdToolRectangle, {member::AnnotType, 0}},
    {frame_ids::kCmdToolEllipse, {member::AnnotType, 0}},
    {frame_ids::kCmdToolFreehand, {member::AnnotType, 0}},
    {frame_ids::kCmdToolArrow, {member::AnnotType, 0}},
    {frame_ids::kCmdToolText, {member::AnnotType, 0}},
    {frame_ids::kCmdToolAngle, {member::AnnotType, 0}},
    {frame_ids::kCmdToolCobbAngle, {member::AnnotType, 0}},
    {frame_ids::kCmdToolDistanceLines, {member::AnnotType, 0}},
    {frame_ids::kCmdToolSelectPart, {member::AnnotType, 0}},
};

// True when the control carries out every member the command calls; a command that calls no control
// member through this table is always available.
constexpr bool IsCommandAvailable(UINT command) {
    for (const CommandMembers& entry : kCommandMembers) {
        if (entry.command != command)
            continue;
        for (DISPID id : entry.members)
            if (id != 0 && !IsMemberBuilt(id))
                return false;
        return true;
    }
    return true;
}

} // namespace frame_commands
