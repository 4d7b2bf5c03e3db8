% 2D data with 2 specimens and 3 landmarks
SpecimenLabels = ['A' 'B'];
ColumnLabels = ['X1' 'Y1' 'X2' 'Y2' 'X3' 'Y3'];
Matrix =[1.00000 2.00000 3.00000 4.00000 5.00000 6.00000 
7.00000 8.00000 9.00000 10.00000 11.00000 12.00000 ];
