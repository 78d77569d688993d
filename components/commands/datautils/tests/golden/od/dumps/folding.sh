#@ fixture: bytes
od zeros; od -v zeros
