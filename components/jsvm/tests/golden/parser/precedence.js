1 + 2 * 3 ** 2 ** 2;
a - b - c;
a ?? b || c;
a && b ?? c;
a || b && c | d ^ e & f == g < h << i + j * k;
a < b instanceof c in d;
