#pragma once

// Symbols of ormo_kernel are hidden unless marked: every class and function of the kernel's
// public headers carries ORMO_KERNEL_API. Private headers of kernel/src may mark functions
// that the kernel's own tests call.
#define ORMO_KERNEL_API __attribute__((visibility("default")))
