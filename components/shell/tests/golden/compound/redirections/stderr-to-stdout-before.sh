#@ fixture: files
{ echo e >&2; } 2>&1 >o
