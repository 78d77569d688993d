function f() {
  try { g(); } finally { h(); }
}
