// Set-up and tear-down of the resampler's process-wide kernel cache and workspace pool.
#pragma once

// Creates the workspace pool and the kernel cache with their locks and empty lists. Runs when the
// library is loaded (static initialisation); calling it again does nothing.
void InitResamplerStatics();

// Frees every cached kernel, then the cache lock, then every pooled workspace, then the pool lock.
// Runs when the library is unloaded; no chain may be alive then. Calling it again does nothing.
void ShutdownResamplerStatics();
