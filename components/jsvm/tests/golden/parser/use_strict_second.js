'a'; 'use strict';
x
