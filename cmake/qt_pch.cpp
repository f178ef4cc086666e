// The library whose precompiled header the Qt targets reuse (cmake/pch.cmake).
