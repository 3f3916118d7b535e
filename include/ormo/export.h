#pragma once

// Symbols of the ormo library are hidden unless marked: every exported class and function
// (builders, records, free functions a host calls) carries ORMO_API.
#define ORMO_API __attribute__((visibility("default")))
