/* The shared library is the core linked whole; its exports live in exports.cc. */
