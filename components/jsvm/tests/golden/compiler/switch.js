switch (x) { case 1: f(); default: g(); case 2: h(); let y; function k() {} }
