! Reads model.wel the way the well package of MODFLOW-2005 reads it: Item 2
! (MXACTW, IWELCB as free-format words), then per stress period Item 5 (ITMP)
! and ITMP records of layer, row, column and Q. Fixed form (IFREFM = 0):
! ITMP with "(I10)", records with "(3I10,F10.0)" (columns 1-40; the label and
! record number after them are not read). Free form: list-directed reads.
! Every cell must lie in the grid and ITMP must not exceed MXACTW.
! Usage: read_wel NLAY NROW NCOL NSP FREE (FREE 0 fixed, 1 free); prints
! MXACTW, IWELCB, the largest ITMP, and per stress period ITMP and the sum of Q.
program read_wel
  implicit none
  integer :: nlay, nrow, ncol, nsp, ifree, mxactw, iwelcb, itmp, k, i, j, n, isp, ios, largest
  real :: q
  double precision :: total, grand
  character(len=200) :: line, arg
  call get_command_argument(1, arg); read(arg,*) nlay
  call get_command_argument(2, arg); read(arg,*) nrow
  call get_command_argument(3, arg); read(arg,*) ncol
  call get_command_argument(4, arg); read(arg,*) nsp
  call get_command_argument(5, arg); read(arg,*) ifree
  open(20, file='model.wel', status='old', action='read')
  read(20,'(A)') line
  read(line,*,iostat=ios) mxactw, iwelcb
  if (ios /= 0) error stop 'item 2 does not read'
  print '(A,I8,A,I4)', ' mxactw', mxactw, ' iwelcb', iwelcb
  largest = 0
  grand = 0
  do isp = 1, nsp
    if (ifree == 0) then
      read(20,'(I10)',iostat=ios) itmp
    else
      read(20,*,iostat=ios) itmp
    end if
    if (ios /= 0) error stop 'ITMP does not read'
    if (itmp < 0) error stop 'ITMP < 0: the last stress period''s wells would be reused'
    if (itmp > mxactw) error stop 'ITMP > MXACTW'
    largest = max(largest, itmp)
    total = 0
    do n = 1, itmp
      read(20,'(A)',iostat=ios) line
      if (ios /= 0) error stop 'file ends inside a stress period'
      if (ifree == 0) then
        read(line,'(3I10,F10.0)',iostat=ios) k, i, j, q
      else
        read(line,*,iostat=ios) k, i, j, q
      end if
      if (ios /= 0) then
        print '(A,I5,A,A)', ' bad record in stress period', isp, ': ', trim(line)
        error stop 'well record does not read'
      end if
      if (k < 1 .or. k > nlay .or. i < 1 .or. i > nrow .or. j < 1 .or. j > ncol) then
        print '(A,I5,A,A)', ' cell outside the grid in stress period', isp, ': ', trim(line)
        error stop 'cell outside the grid'
      end if
      total = total + q
    end do
    grand = grand + total
    print '(A,I5,A,I8,A,ES22.14)', ' sp', isp, ' itmp', itmp, ' sum', total
  end do
  read(20,'(A)',iostat=ios) line
  if (ios == 0) error stop 'extra records after the last stress period'
  print '(A,I8,A,ES22.14)', ' largest', largest, ' total', grand
end program
