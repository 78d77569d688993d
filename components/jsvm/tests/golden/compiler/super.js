({
  m() {
    super.x++;
    ++super.x;
    super.x += 1;
    super['y'] += 2;
    super['z'] ??= 3;
    [super.w] = [9];
  }
});
