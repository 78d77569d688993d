printf
