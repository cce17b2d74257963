#pragma once
// The progress callback of the file loaders: a percentage and the caller's datum; the result is not used.
typedef int (*ProgressCallback)(int percent, void* datum);
