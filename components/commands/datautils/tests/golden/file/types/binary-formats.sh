#@ fixture: bytes
file pixel.png photo.jpg book.xlsx program ff; file -i pixel.png book.xlsx program
