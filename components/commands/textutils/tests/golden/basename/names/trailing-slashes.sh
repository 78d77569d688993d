basename /usr/lib/; basename /; basename ///; basename ''; basename a/b//
