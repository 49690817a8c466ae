// Process-wide start-up and shut-down of the modules, run once around the application.
#pragma once

// In this order: the heap policy for large point sets (before any thread exists); seed the random generator from the clock; the map's angle := π/2 (the
// double nearest); the floating-point state (all exceptions masked, extended precision,
// round to nearest), checked afterwards; the plot control's default draw job.
// Throws EKvAssertion when the floating-point state cannot be established.
void StartupModules();

// Releases what StartupModules made (the default draw job).
void ShutdownModules();
