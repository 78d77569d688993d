outer: for (;;) {
  try { continue outer; } finally { log(); }
}
