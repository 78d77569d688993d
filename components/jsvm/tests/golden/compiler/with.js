with (o) { x = 1; f(); typeof y; x; }
