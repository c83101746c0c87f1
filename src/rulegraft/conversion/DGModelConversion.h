#pragma once
// The document model's converters for DGConvertToTree. The model stands below
// the rule engine and knows nothing of trees, so the functions that turn its
// objects into trees live here and are registered by class, once per process,
// before the first conversion: wherever a generation starts, and in tests
// that convert model objects.

// Registers every model converter; calling it again does nothing.
void DGRegisterModelConverters();
