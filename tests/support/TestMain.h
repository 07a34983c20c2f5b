#pragma once
// Shared helpers for the test executables live beside this header.
