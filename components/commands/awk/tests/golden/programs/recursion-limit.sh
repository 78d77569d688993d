awk 'function f(n) { return f(n + 1) } BEGIN { f(1) }'
